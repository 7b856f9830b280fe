#include "ui/core/session/auth_store.h"
