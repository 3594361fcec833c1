# Finds the Java tools and the JDK the build uses, the CMake way:
#
#   STROKELINK_JAVAC  javac of the build machine (FindJava): class files carried
#                     by the library, the jar, the test classes.
#   STROKELINK_JDK    the JDK whose jni.h and jawt.h are used and, for a Linux
#                     target, whose libjawt and libawt are linked and whose VM
#                     runs the tests. FindJNI with its AWT component finds it.
#
# JAVA_HOME (a CMake variable, else the environment's) names that JDK; without
# one, the target architecture's Debian OpenJDK 17 is taken when it is there,
# else whatever FindJNI finds. A cross build's JAVA_HOME names the target's JDK
# (the linux-x86 preset sets the 32-bit one), so there the tools come from the
# environment's JAVA_HOME or the PATH. Windows targets take only the
# platform-independent headers; the machine-dependent ones are the project's.

if(WIN32 OR CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL CMAKE_SYSTEM_PROCESSOR)
  set(_jdk_package openjdk-17-jdk)
  set(_jdk_debian_arch amd64)
else()
  set(_jdk_package openjdk-17-jdk:i386)
  set(_jdk_debian_arch i386)
endif()
set(_jdk_install_hint "install ${_jdk_package} (Debian), or set JAVA_HOME to a JDK 17 or later")

# --- JAVA_HOME: named, or the default --------------------------------------------
if(NOT JAVA_HOME AND "$ENV{JAVA_HOME}" STREQUAL ""
   AND IS_DIRECTORY "/usr/lib/jvm/java-17-openjdk-${_jdk_debian_arch}")
  set(JAVA_HOME "/usr/lib/jvm/java-17-openjdk-${_jdk_debian_arch}")
endif()
if(JAVA_HOME)
  set(_jdk_home "${JAVA_HOME}")
elseif(NOT "$ENV{JAVA_HOME}" STREQUAL "")
  file(TO_CMAKE_PATH "$ENV{JAVA_HOME}" _jdk_home)
else()
  set(_jdk_home "")
endif()
if(_jdk_home AND NOT IS_DIRECTORY "${_jdk_home}")
  message(FATAL_ERROR "JAVA_HOME (${_jdk_home}) is not a directory: ${_jdk_install_hint}.")
endif()

# FindJava and FindJNI keep what they found in the cache: a JDK named anew is
# searched anew.
if(NOT "${_jdk_home}" STREQUAL "${_STROKELINK_JDK_SEARCHED_IN}")
  foreach(entry Java_JAVA_EXECUTABLE Java_JAVAC_EXECUTABLE Java_JAR_EXECUTABLE
                Java_JAVADOC_EXECUTABLE Java_JAVAH_EXECUTABLE Java_IDLJ_EXECUTABLE
                Java_JARSIGNER_EXECUTABLE
                JAVA_AWT_LIBRARY JAVA_JVM_LIBRARY JAVA_INCLUDE_PATH JAVA_INCLUDE_PATH2
                JAVA_AWT_INCLUDE_PATH JNI_INCLUDE_PATH2_OPTIONAL)
    unset(${entry} CACHE)
  endforeach()
endif()
set(_STROKELINK_JDK_SEARCHED_IN "${_jdk_home}" CACHE INTERNAL "JAVA_HOME of the cached Java results")

# --- the build machine's tools --------------------------------------------------
if(CMAKE_CROSSCOMPILING)
  set(JAVA_HOME "") # hides the target's JDK from FindJava
endif()
find_package(Java 17 COMPONENTS Development)
set(JAVA_HOME "${_jdk_home}")
if(NOT Java_FOUND)
  message(FATAL_ERROR "No javac 17 or later found on this machine: install openjdk-17-jdk "
                      "(Debian), or set the environment's JAVA_HOME to a JDK 17 or later.")
endif()
set(STROKELINK_JAVAC "${Java_JAVAC_EXECUTABLE}")

# --- the JDK of the target ------------------------------------------------------

# Stops configuring unless DIR is a JDK with jni.h and jawt.h.
function(_jdk_require_headers dir)
  foreach(header jni.h jawt.h)
    if(NOT EXISTS "${dir}/include/${header}")
      message(FATAL_ERROR "The JDK ${dir} has no include/${header}: ${_jdk_install_hint}.")
    endif()
  endforeach()
endfunction()

unset(STROKELINK_JDK CACHE) # set here, from what was found
if(WIN32)
  if(NOT _jdk_home)
    get_filename_component(_jdk_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
    get_filename_component(_jdk_home "${_jdk_javac}/../.." ABSOLUTE)
  endif()
  _jdk_require_headers("${_jdk_home}")
  set(STROKELINK_JDK "${_jdk_home}")
else()
  find_package(JNI QUIET COMPONENTS AWT JVM)
  if(NOT JAVA_INCLUDE_PATH)
    message(FATAL_ERROR "No JDK found (jni.h): ${_jdk_install_hint}.")
  endif()
  get_filename_component(STROKELINK_JDK "${JAVA_INCLUDE_PATH}/.." REALPATH)
  if(NOT JNI_AWT_FOUND)
    message(FATAL_ERROR "The JDK ${STROKELINK_JDK} has no AWT native interface "
                        "(jawt.h and libjawt.so): ${_jdk_install_hint}.")
  endif()
  if(NOT JNI_FOUND)
    message(FATAL_ERROR "The JDK ${STROKELINK_JDK} is incomplete (libjvm.so): ${_jdk_install_hint}.")
  endif()
  # FindJNI also searches well-known places: everything must come from one JDK,
  # and from JAVA_HOME's when one was named.
  foreach(found JAVA_AWT_LIBRARY JAVA_JVM_LIBRARY JAVA_AWT_INCLUDE_PATH)
    get_filename_component(_jdk_found "${${found}}" REALPATH)
    cmake_path(IS_PREFIX STROKELINK_JDK "${_jdk_found}" NORMALIZE _jdk_same)
    if(NOT _jdk_same)
      message(FATAL_ERROR "FindJNI took ${found} (${_jdk_found}) from another JDK than "
                          "jni.h (${STROKELINK_JDK}): ${_jdk_install_hint}.")
    endif()
  endforeach()
  if(_jdk_home)
    get_filename_component(_jdk_named "${_jdk_home}" REALPATH)
    if(NOT _jdk_named STREQUAL STROKELINK_JDK)
      message(FATAL_ERROR "JAVA_HOME (${_jdk_home}) has no complete JDK with AWT "
                          "(FindJNI found ${STROKELINK_JDK} instead): ${_jdk_install_hint}.")
    endif()
  endif()
endif()
message(STATUS "JDK: ${STROKELINK_JDK}; javac: ${STROKELINK_JAVAC}")
