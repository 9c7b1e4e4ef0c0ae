#pragma once

#include "ui/ConsoleScreen.h"
