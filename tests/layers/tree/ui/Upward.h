#pragma once

#include "app/MainMenu.h"
