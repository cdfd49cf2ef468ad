#!/bin/sh
echo "building the book"
