#include <unistd.h>

#include <string>
