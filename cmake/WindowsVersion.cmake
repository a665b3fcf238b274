# cgnodes_version_resource(TARGET FILE DESCRIPTION): gives a Windows DLL the version
# record of the project (cmake/version.rc.in). Does nothing on other systems.
function(cgnodes_version_resource target file description)
    if(NOT WIN32)
        return()
    endif()
    set(CGNODES_RC_FILE "${file}")
    set(CGNODES_RC_DESCRIPTION "${description}")
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
endfunction()
