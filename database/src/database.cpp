#include "database/database.h"
