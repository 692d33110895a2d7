# The metrics window layer: the metrics window with its string pane and
# dialog bar, over the editor, shell and render layers' Qt.
target_compile_options(${layer_target} PRIVATE -Wshadow -Wimplicit-fallthrough)
