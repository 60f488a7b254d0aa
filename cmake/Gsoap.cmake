# gSOAP's JSON value tree (struct value) from Debian's gsoap source: the
# plug-in entry metaCall takes and fills such trees. scripts/deps-gsoap.sh
# fetches the source and generates the tree code into the build tree; this
# builds it with the cross compiler as the static library gsoap_value.
#
# Hosts of the plug-in must build gSOAP the same way (same version, same
# soapcpp2 command, WITH_NONAMESPACES): see plugins/quillon/include/qz_plugin.h.
set(GSOAP_DIR ${CMAKE_BINARY_DIR}/deps/gsoap)
execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/deps-gsoap.sh ${GSOAP_DIR}
  RESULT_VARIABLE gsoap_result)
if(NOT gsoap_result EQUAL 0)
  message(FATAL_ERROR "gSOAP could not be fetched or generated (scripts/deps-gsoap.sh)")
endif()

set(GSOAP_SOURCE ${GSOAP_DIR}/src/gsoap)
set(GSOAP_SAMPLES ${GSOAP_SOURCE}/samples/xml-rpc-json)
add_library(gsoap_value STATIC
  ${GSOAP_SOURCE}/stdsoap2.cpp
  ${GSOAP_SAMPLES}/xml-rpc.cpp
  ${GSOAP_SAMPLES}/json.cpp
  ${GSOAP_DIR}/gen/soapC.cpp)
# soapStub.h includes xml-rpc-iters.h from the samples directory.
target_include_directories(gsoap_value SYSTEM PUBLIC
  ${GSOAP_DIR}/gen ${GSOAP_SAMPLES} ${GSOAP_SOURCE})
# Without it the library refers to a namespace table that nobody defines.
target_compile_definitions(gsoap_value PUBLIC WITH_NONAMESPACES)
target_compile_options(gsoap_value PRIVATE -w)
target_link_libraries(gsoap_value PUBLIC ws2_32)
