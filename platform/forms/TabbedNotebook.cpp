#include "TabbedNotebook.h"
