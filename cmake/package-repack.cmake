# Run by cpack after it packs: the .tar.gz is packed again by GNU tar with its members
# sorted by name, owned by root, stamped with SOURCE_DATE_EPOCH when it is set, and
# compressed without a time stamp; cpack adds them in the order the file system lists them.
# (The .deb's members come sorted already.)
set(stamp "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(stamp "--mtime=@$ENV{SOURCE_DATE_EPOCH}")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(unpacked ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND tar -xzf ${package} -C ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE ${unpacked} ${unpacked}/*)
  execute_process(
    COMMAND tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner ${stamp}
      -C ${unpacked} -cf - ${top}
    COMMAND gzip -9n
    OUTPUT_FILE ${package}
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${unpacked})
endforeach()
