# The layers of src/, lowest first, and for each the lower layers its code may include and its
# libraries may link. Read by src/CMakeLists.txt and by cmake/CheckLayerIncludes.cmake.
set(RV_LAYERS core ui link sim platform adjust defaults app main)
set(RV_USES_core "")
set(RV_USES_ui core)
set(RV_USES_link core)
set(RV_USES_sim core link)
set(RV_USES_platform core ui link)
set(RV_USES_adjust core ui link)
set(RV_USES_defaults core ui link adjust)
set(RV_USES_app core ui link adjust defaults)
set(RV_USES_main core ui link sim platform adjust defaults app)
