# vesk_folder_sources(<variable> [<subfolders...>])
# Every source file of the calling folder and of the subfolders named.
function(vesk_folder_sources variable)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub ${ARGN})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# vesk_library(NAME <target> DEPS <libs...>)
# A library made of every source file in the calling folder, so that adding a
# class to a folder needs no edit here.
function(vesk_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SUBDIRS" ${ARGN})
  vesk_folder_sources(sources ${ARG_SUBDIRS})
  if(NOT sources)
    # A folder that holds only headers so far.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
endfunction()

# vesk_test(NAME <target> DEPS <libs...> [SUBDIRS <folders...>] [LABELS <labels...>])
# One test executable for a folder of tests/: every *_test.cpp in it and in
# SUBDIRS, as vesk_library takes a library's groups. LABELS (for example e2e)
# let `ctest -L` pick or leave out a folder's tests.
function(vesk_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SUBDIRS;LABELS" ${ARGN})
  vesk_folder_sources(sources ${ARG_SUBDIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${ARG_NAME} PRIVATE
    VESK_TEST_LOCALE_DIR="${VESK_TEST_LOCALE_DIR}")
  # Every test may switch to the comma locale, which the comma_locale fixture
  # makes once before any of them starts (see tests/support).
  gtest_discover_tests(${ARG_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED comma_locale
               LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# vesk_program(NAME <program> LIBRARY <target> DEPS <libs...> [LINK <libs...>]
#              [DEFINITIONS <defs...>] [COMPONENT <component>])
# A program's folder: its classes (every source but main.cpp) as the library
# LIBRARY, so that its tests link them, and the program NAME, main.cpp alone,
# linking that library and LINK, installed in the binary folder (in
# COMPONENT, when given).
function(vesk_program)
  cmake_parse_arguments(ARG "" "NAME;LIBRARY;COMPONENT" "DEPS;LINK;DEFINITIONS" ${ARGN})
  include(GNUInstallDirs)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(${ARG_LIBRARY} STATIC ${sources})
  target_include_directories(${ARG_LIBRARY} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_LIBRARY} PUBLIC ${ARG_DEPS})

  add_executable(${ARG_NAME} main.cpp)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARY} ${ARG_LINK})
  target_compile_definitions(${ARG_NAME} PRIVATE ${ARG_DEFINITIONS})
  if(ARG_COMPONENT)
    install(TARGETS ${ARG_NAME} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
      COMPONENT ${ARG_COMPONENT})
  else()
    install(TARGETS ${ARG_NAME} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# vesk_for_each_target(<folder> <command>)
# Calls <command>(<target>) for every library and program of ours below
# <folder>. Run once everything is defined, it keeps the folders' own
# CMakeLists.txt unchanged and reaches the targets they add later.
function(vesk_for_each_target folder command)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      cmake_language(CALL ${command} ${target})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    vesk_for_each_target(${subfolder} ${command})
  endforeach()
endfunction()

# vesk_links_googletest(<target> <variable>)
# Sets <variable> to whether <target> is a test's: it links GoogleTest.
function(vesk_links_googletest target variable)
  get_target_property(links ${target} LINK_LIBRARIES)
  if("GTest::gtest" IN_LIST links)
    set(${variable} TRUE PARENT_SCOPE)
  else()
    set(${variable} FALSE PARENT_SCOPE)
  endif()
endfunction()

# vesk_precompile(<target>)
# Gives a target of at least three sources the precompiled headers of
# cmake/precompiled/: test.h for a test's, library.h for the others.
function(vesk_precompile target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 3)
    return()  # the header's own compile would cost what it saves
  endif()
  vesk_links_googletest(${target} test)
  if(test)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled/test.h)
  else()
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled/library.h)
  endif()
endfunction()
