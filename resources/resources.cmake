# Data built from the committed sources in this folder: the graded word lists compiled into the
# core library, and the offline dictionary file placed where the program looks for it
# (resources/dictionary_uz.db beside a program in the build tree, share/tessavol/resources/
# once installed).

# ---- graded word lists -> generated C++ in the core library ----------------------------------
set(TESSAVOL_LEVELS a1 a2 b1 b2 c1 c2)
set(word_list_files)
foreach(level ${TESSAVOL_LEVELS})
  list(APPEND word_list_files ${CMAKE_CURRENT_LIST_DIR}/wordlists/${level}.txt)
endforeach()

add_executable(tessavol_word_lists ${CMAKE_CURRENT_LIST_DIR}/tools/word_lists.cpp)
set(word_lists_cpp ${CMAKE_BINARY_DIR}/generated/cefr_word_lists.cpp)
add_custom_command(
  OUTPUT ${word_lists_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND tessavol_word_lists ${word_lists_cpp} ${word_list_files}
  DEPENDS tessavol_word_lists ${word_list_files}
  COMMENT "Compiling in the graded word lists"
  VERBATIM)
target_sources(tessavol_lib PRIVATE ${word_lists_cpp})

# ---- dictionary sources -> dictionary_uz.db -----------------------------------------------------
file(GLOB dictionary_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dictionary/*.tsv)
list(SORT dictionary_sources)

add_executable(tessavol_dictionary_db ${CMAKE_CURRENT_LIST_DIR}/tools/dictionary_db.cpp)
target_link_libraries(tessavol_dictionary_db PRIVATE SQLite::SQLite3)
set(TESSAVOL_DICTIONARY_DB ${CMAKE_BINARY_DIR}/resources/dictionary_uz.db)
add_custom_command(
  OUTPUT ${TESSAVOL_DICTIONARY_DB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND tessavol_dictionary_db ${TESSAVOL_DICTIONARY_DB} ${dictionary_sources}
  DEPENDS tessavol_dictionary_db ${dictionary_sources}
  COMMENT "Building the offline dictionary"
  VERBATIM)
add_custom_target(tessavol_dictionary ALL DEPENDS ${TESSAVOL_DICTIONARY_DB})

# ---- installation -------------------------------------------------------------------------------
include(GNUInstallDirs)
if(TARGET tessavol)
  install(TARGETS tessavol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The program finds its resources in ../share/tessavol relative to its own folder.
install(FILES ${TESSAVOL_DICTIONARY_DB} DESTINATION ${CMAKE_INSTALL_DATADIR}/tessavol/resources)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/desktop/app.tessavol.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/desktop/app.tessavol.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
