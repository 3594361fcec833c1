# The JDKs the jar's end-to-end tests run on: the build's own and every other
# 64-bit JDK with AWT in the folders STROKELINK_JVM_ROOTS, the machine's and
# those scripts/fetch_jdks.sh unpacked (setup.sh --for-tests), one per feature
# version (the first found by name), and the versions in
# STROKELINK_EXPECTED_JDKS whether or not they are here: their tests say they
# are skipped when missing.
# Sets STROKELINK_TEST_JDK_VERSIONS (sorted) and, for each version N found,
# STROKELINK_TEST_JDK_<N> to its home; a missing one's home is "-".
if(DEFINED ENV{STROKELINK_JDK_CACHE})
  set(jdk_cache "$ENV{STROKELINK_JDK_CACHE}")
else()
  set(jdk_cache "/var/cache/unpacked-jdks")
endif()
set(STROKELINK_JVM_ROOTS "/usr/lib/jvm;${jdk_cache}/jvm" CACHE STRING
    "Folders where the end-to-end tests look for JDKs")
set(STROKELINK_EXPECTED_JDKS "8;11;17;21;25" CACHE STRING
    "Feature versions the end-to-end tests report on, skipped when the JDK is missing")

# The feature version (17, 25; 8 for 1.8) of a 64-bit JDK with AWT, else "".
function(strokelink_jdk_feature_version home out)
  set(${out} "" PARENT_SCOPE)
  if(NOT EXISTS "${home}/bin/java")
    return()
  endif()
  # JDK 8: the runtime in jre/, its libraries in a folder named by the
  # architecture, and (Debian's) no release file.
  if(EXISTS "${home}/jre/lib/amd64/libawt_xawt.so")
    execute_process(COMMAND "${home}/bin/java" -version ERROR_VARIABLE version OUTPUT_QUIET
                    RESULT_VARIABLE failed TIMEOUT 60)
    if(NOT failed AND version MATCHES "version \"1\\.([0-9]+)")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(NOT EXISTS "${home}/lib/libawt_xawt.so" OR NOT EXISTS "${home}/release")
    return()
  endif()
  file(STRINGS "${home}/release" arch REGEX "^OS_ARCH=")
  if(NOT arch MATCHES "\"(x86_64|amd64)\"")
    return()
  endif()
  file(STRINGS "${home}/release" version REGEX "^JAVA_VERSION=")
  if(version MATCHES "\"1\\.([0-9]+)" OR version MATCHES "\"([0-9]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

set(STROKELINK_TEST_JDK_VERSIONS)
strokelink_jdk_feature_version("${STROKELINK_JDK}" build_version)
if(build_version)
  set(STROKELINK_TEST_JDK_${build_version} "${STROKELINK_JDK}")
  list(APPEND STROKELINK_TEST_JDK_VERSIONS ${build_version})
endif()
set(jvm_homes)
foreach(root IN LISTS STROKELINK_JVM_ROOTS)
  file(GLOB homes LIST_DIRECTORIES true "${root}/*")
  list(SORT homes)
  list(APPEND jvm_homes ${homes})
endforeach()
foreach(home IN LISTS jvm_homes)
  strokelink_jdk_feature_version("${home}" version)
  if(version AND NOT DEFINED STROKELINK_TEST_JDK_${version})
    set(STROKELINK_TEST_JDK_${version} "${home}")
    list(APPEND STROKELINK_TEST_JDK_VERSIONS ${version})
  endif()
endforeach()
foreach(version IN LISTS STROKELINK_EXPECTED_JDKS)
  if(NOT DEFINED STROKELINK_TEST_JDK_${version})
    set(STROKELINK_TEST_JDK_${version} "-")
    list(APPEND STROKELINK_TEST_JDK_VERSIONS ${version})
  endif()
endforeach()
list(SORT STROKELINK_TEST_JDK_VERSIONS COMPARE NATURAL)
foreach(version IN LISTS STROKELINK_TEST_JDK_VERSIONS)
  message(STATUS "End-to-end tests on JDK ${version}: ${STROKELINK_TEST_JDK_${version}}")
endforeach()
