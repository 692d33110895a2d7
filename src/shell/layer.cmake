# The shell layer: what the editor and metrics windows share with the
# program's frame (window interfaces, the document font, private messages,
# settings tables), over the platform layer's Qt.
target_compile_options(${layer_target} PRIVATE -Wshadow -Wimplicit-fallthrough)
