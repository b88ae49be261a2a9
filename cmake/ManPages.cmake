# tavrelon_install_man(SOURCE SECTION): installs a manual page gzip-compressed, as Debian's
# man-db expects of packaged pages. `gzip -n` leaves out the name and time, so the same page
# gives the same bytes in every build.
find_program(TAVRELON_GZIP gzip REQUIRED)
add_custom_target(man_pages ALL)
function(tavrelon_install_man source section)
  get_filename_component(name "${source}" NAME)
  get_filename_component(source "${source}" ABSOLUTE)
  set(out_dir "${CMAKE_BINARY_DIR}/man/man${section}")
  add_custom_command(
    OUTPUT "${out_dir}/${name}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${out_dir}/${name}"
    COMMAND ${TAVRELON_GZIP} -9nf "${out_dir}/${name}"
    DEPENDS "${source}"
    COMMENT "Compressing the manual page ${name}")
  add_custom_target(man_${name} DEPENDS "${out_dir}/${name}.gz")
  add_dependencies(man_pages man_${name})
  install(FILES "${out_dir}/${name}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
