#pragma once

// The serial line may read a file of the host, a layer below it.
#include "platform/files/RegularFile.h"
#include "platform/serial/PosixSerialPort.h"
