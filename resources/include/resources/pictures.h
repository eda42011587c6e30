// The program's embedded pictures, as encoded bytes.
#pragma once

#include "contest_resources_embedded.h"
