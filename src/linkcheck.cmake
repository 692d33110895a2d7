# Link checks: the libraries are what their headers say.
#
# For each layer library, morvane_linkcheck_<folder> links every object of
# that library (whole archive) with only the libraries below it and the
# layer's external libraries, so that a reference from the layer upward or
# sideways fails to link, as an upward include fails scripts/check-layers.
# They build with the program, so a build fails on them.
#
# scripts/check-links then looks at what the libraries define: a member of
# a class declared in a lower layer's headers may not be defined in a higher
# library (a program that includes only those headers and links only those
# libraries would not link). The classes named in
# MORVANE_LINKCHECK_PENDING_CLASSES are not yet held to it.
set(MORVANE_LINKCHECK_PENDING_CLASSES)

file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/linkcheck_main.cpp
     CONTENT "int main() { return 0; }\n")
set(linkcheck_stamps)
set(linkcheck_layer_args)
foreach(layer_library IN LISTS MORVANE_LAYER_TARGETS)
  string(REGEX REPLACE "^morvane_" "" folder ${layer_library})
  set(check morvane_linkcheck_${folder})
  add_executable(${check} ${CMAKE_CURRENT_BINARY_DIR}/linkcheck_main.cpp)
  # The library's own link interface brings the layers below it and its
  # external libraries; only the library itself is taken whole.
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer_library}>")
  list(APPEND linkcheck_layer_args ${folder}=$<TARGET_FILE:${layer_library}>)
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(linkcheck_stamp ${CMAKE_CURRENT_BINARY_DIR}/check-links.stamp)
add_custom_command(
  OUTPUT ${linkcheck_stamp}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-links
          --nm ${CMAKE_NM} --src ${CMAKE_CURRENT_SOURCE_DIR}
          "--pending=${MORVANE_LINKCHECK_PENDING_CLASSES}" ${linkcheck_layer_args}
  COMMAND ${CMAKE_COMMAND} -E touch ${linkcheck_stamp}
  DEPENDS ${MORVANE_LAYER_TARGETS} ${PROJECT_SOURCE_DIR}/scripts/check-links
  COMMENT "Checking that no library defines members of a lower layer's classes"
  VERBATIM)
add_custom_target(morvane_check_links ALL DEPENDS ${linkcheck_stamp})
