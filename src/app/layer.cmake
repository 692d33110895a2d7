# The application layer: windows, dialogs and services of the program, over
# the platform layer's Qt.
target_compile_options(${layer_target} PRIVATE -Wshadow -Wimplicit-fallthrough)
