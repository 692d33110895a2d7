# The metrics window and its commands, over the editor layer's Qt.
target_compile_options(${layer_target} PRIVATE -Wshadow -Wimplicit-fallthrough)
