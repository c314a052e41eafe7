# The Debian packages of this build tree, made by CPack into OUT (emptied first); the install
# tests unpack it. Run as: cmake -DCPACK=... -DBUILD=... -DOUT=... -P BuildPackage.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${OUT}" --config "${BUILD}/CPackConfig.cmake"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${result}")
endif()
file(REMOVE_RECURSE "${OUT}/_CPack_Packages")
