// The picture bytes themselves are generated from resources/pictures at build time.
#include "resources/pictures.h"
