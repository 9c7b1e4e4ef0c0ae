#pragma once

#include "platform/terminal/Terminal.h"
