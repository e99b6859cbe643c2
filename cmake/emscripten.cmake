# The wasm preset's toolchain: emscripten's own, wherever it is installed.
# em-config, on the PATH beside emcc, says where that is; the toolchain then
# finds node, which runs the programs built here, by itself.
if(NOT emscripten_root)
    find_program(em_config em-config REQUIRED DOC "emscripten's em-config, which says where emscripten is")
    execute_process(COMMAND ${em_config} EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(emscripten_root ${emscripten_root} CACHE PATH "Where emscripten is")
endif()
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
