# Scalvor's exported operations side by side with libswscale, libyuv and libavutil on the same
# buffers: the same libraries as the kernel benchmark.
include("${CMAKE_CURRENT_LIST_DIR}/scalvor_kernels_bench.cmake")
