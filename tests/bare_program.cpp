// A program that uses nothing beyond the C library, built as the suite's programs are: the
// shared libraries it needs are those that the compiler and its flags alone bring in.
int main() { }
