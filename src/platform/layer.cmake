# The platform layer draws, stores settings and reads system fonts through
# Qt 6, FreeType and fontconfig. Their headers are system headers, so their
# warnings stay out of -Werror builds.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
target_link_libraries(${layer_target} PUBLIC Qt6::Widgets Qt6::Gui Qt6::PrintSupport Freetype::Freetype
                      Fontconfig::Fontconfig)
# Our own code in this layer keeps to the stricter warnings as well.
target_compile_options(${layer_target} PRIVATE -Wshadow -Wimplicit-fallthrough)
