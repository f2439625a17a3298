// stb's PNG writer, which the browser build compiles itself as it does the rest of stb (see
// Compat.cpp): a file of its own, apart from the text and noise code there, so it is built for
// size. Only screenshots and the icon tool write PNGs.
#if defined(TIMBERFIT_STB_IMPLEMENTATION)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#endif
