# The windowed program: the webview shell over GTK 3, WebKitGTK 4.1 and libsoup 3, the embedded
# interface and the google-auth plugin. Included by the top-level CMakeLists.txt.

pkg_check_modules(SHELL_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 libsoup-3.0)

# Build-time generator of the embedded asset table.
add_executable(tessavol_embed ${CMAKE_SOURCE_DIR}/src/shell/embed/generate.cpp)
target_link_libraries(tessavol_embed PRIVATE PkgConfig::BROTLI OpenSSL::Crypto fmt::fmt)

# The interface bundle when it has been built (scripts/build runs the ui build first), else a
# minimal page so that the program still starts.
set(TESSAVOL_UI_DIST ${CMAKE_SOURCE_DIR}/ui/dist)
file(GLOB_RECURSE TESSAVOL_UI_FILES CONFIGURE_DEPENDS ${TESSAVOL_UI_DIST}/*)
if(EXISTS ${TESSAVOL_UI_DIST}/index.html)
  set(TESSAVOL_ASSET_ROOT ${TESSAVOL_UI_DIST})
  set(TESSAVOL_ASSET_FILES ${TESSAVOL_UI_FILES})
else()
  set(TESSAVOL_ASSET_ROOT ${CMAKE_SOURCE_DIR}/src/shell/fallback)
  file(GLOB_RECURSE TESSAVOL_ASSET_FILES CONFIGURE_DEPENDS ${TESSAVOL_ASSET_ROOT}/*)
endif()
message(STATUS "Embedded interface: ${TESSAVOL_ASSET_ROOT}")

# The shell's own page scripts, in the order they are placed in the page.
set(TESSAVOL_PAGE_SCRIPTS bootstrap dialogs links)
set(script_args)
set(script_files)
foreach(script ${TESSAVOL_PAGE_SCRIPTS})
  set(file ${CMAKE_SOURCE_DIR}/src/shell/scripts/${script}.js)
  list(APPEND script_args ${script}=${file})
  list(APPEND script_files ${file})
endforeach()

set(embedded_prefix ${CMAKE_BINARY_DIR}/generated/embedded_assets)
add_custom_command(
  OUTPUT ${embedded_prefix}.cpp ${embedded_prefix}.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND tessavol_embed ${TESSAVOL_ASSET_ROOT} ${embedded_prefix} ${script_args}
  DEPENDS tessavol_embed ${TESSAVOL_ASSET_FILES} ${script_files}
  COMMENT "Compressing the embedded interface"
  VERBATIM)
set_source_files_properties(${embedded_prefix}.cpp PROPERTIES OBJECT_DEPENDS ${embedded_prefix}.bin)

add_library(tessavol_embedded OBJECT ${embedded_prefix}.cpp)
target_include_directories(tessavol_embedded PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tessavol_embedded PRIVATE tessavol_lib)

file(GLOB_RECURSE TESSAVOL_SHELL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/shell/*.cpp ${CMAKE_SOURCE_DIR}/plugins/google-auth/*.cpp)
list(FILTER TESSAVOL_SHELL_SOURCES EXCLUDE REGEX "/src/shell/embed/")

function(tessavol_program name)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/src/main.cpp ${TESSAVOL_SHELL_SOURCES}
                         $<TARGET_OBJECTS:tessavol_embedded>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TESSAVOL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    TESSAVOL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    TESSAVOL_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  target_link_libraries(${name} PRIVATE tessavol_lib PkgConfig::SHELL_GTK)
endfunction()

tessavol_program(tessavol)

# WebKit automation exists only in this separate program for the e2e suite.
if(TESSAVOL_E2E)
  tessavol_program(tessavol-e2e)
  target_compile_definitions(tessavol-e2e PRIVATE TESSAVOL_E2E)
endif()
