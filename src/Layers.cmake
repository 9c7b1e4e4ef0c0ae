# The layers of src/, lowest first, and for each the lower layers its code may include and its
# libraries may link. Read by src/CMakeLists.txt and by cmake/CheckLayerIncludes.cmake.
# platform/ is one layer a folder, each a job of its own.
set(RV_LAYERS core ui link instrument sim options platform/files platform/serial platform/terminal
              platform/instrument adjust defaults report app setup main)
set(RV_USES_core "")
set(RV_USES_ui core)
set(RV_USES_link core)
set(RV_USES_instrument core)
set(RV_USES_sim core ui link)
set(RV_USES_options core ui instrument sim)
set(RV_USES_platform/files core)
set(RV_USES_platform/serial core link platform/files)
set(RV_USES_platform/terminal core ui)
set(RV_USES_platform/instrument core instrument)
set(RV_USES_adjust core ui link instrument)
set(RV_USES_defaults core ui link instrument adjust)
set(RV_USES_report core ui link instrument adjust defaults)
set(RV_USES_app core ui link instrument adjust defaults report)
set(RV_USES_setup core ui link instrument options platform/files platform/serial
                  platform/terminal platform/instrument adjust defaults report app)
set(RV_USES_main core ui link instrument sim options platform/files platform/serial
                 platform/terminal platform/instrument adjust defaults report app setup)

# Layers that reach the world only through interfaces, so they may include no operating-system or
# terminal header; platform/ and main/ are where those calls live.
set(RV_OS_FREE_LAYERS core ui link instrument sim options adjust defaults report app setup)
set(RV_OS_HEADERS "unistd\\.h|fcntl\\.h|sys/|termios\\.h|n?curses[a-z]*\\.h|term\\.h|csignal|signal\\.h|poll\\.h|pty\\.h|dirent\\.h|libudev\\.h|pthread\\.h")

# The memory map: the only files that may write out an adjustment-memory address (the command set
# names the two mode-byte addresses). CheckLayerIncludes.cmake says what counts as one.
set(RV_ADDRESS_OWNERS link/AdjustmentMemory.h link/AdjustmentMemory.cpp link/RadioCommands.h)
# Layers whose small hexadecimal numbers are taken for block offsets and addresses.
set(RV_ADDRESS_LAYERS adjust defaults sim)
# Files that hold the memory's contents byte for byte, not places in it.
set(RV_MEMORY_CONTENTS sim/AlignedMemory.h)
