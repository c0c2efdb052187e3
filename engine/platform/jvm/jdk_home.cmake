# Without JAVA_HOME, FindJNI looks only in a few fixed folders (a Debian JDK
# without the default-java link is not among them): start from the javac on PATH.
if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  find_program(PLAYDAY_JAVAC javac)
  if(PLAYDAY_JAVAC)
    file(REAL_PATH "${PLAYDAY_JAVAC}" playday_javac_path)
    cmake_path(GET playday_javac_path PARENT_PATH playday_jdk_bin)
    cmake_path(GET playday_jdk_bin PARENT_PATH JAVA_HOME)
  endif()
endif()
