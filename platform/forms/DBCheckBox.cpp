#include "DBCheckBox.h"
