# The framework's modules for Windows. Debian's framework leaves out its bundled zlib, libpng,
# libjpeg, FLAC and Ogg Vorbis: they come from the dependency prefix.
set(RX40_DEPS_LIBS FLAC vorbisenc vorbisfile vorbis ogg png16 jpeg z)
set(RX40_WIN_SYSTEM_LIBS uuid wsock32 wininet version ole32 ws2_32 oleaut32 imm32 comdlg32 shlwapi
    rpcrt4 winmm dxgi crypt32 ssp)
include(${CMAKE_CURRENT_LIST_DIR}/juce_shared.cmake)
target_link_libraries(juce_shared PUBLIC ${RX40_DEPS_LIBS} ${RX40_WIN_SYSTEM_LIBS} -static -static-libgcc -static-libstdc++)
target_compile_definitions(juce_shared PUBLIC JUCE_JACK=0 JUCE_DIRECTSOUND=1 JUCE_WASAPI=1 FLAC__NO_DLL)
target_include_directories(juce_shared PUBLIC ${RX40_WINDOWS_DEPS}/include)
target_link_directories(juce_shared PUBLIC ${RX40_WINDOWS_DEPS}/lib)
target_compile_options(juce_shared PRIVATE -Wa,-mbig-obj)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit MinGW: the framework specialises its COM UUID getter outside its namespace, which
  # g++ accepts only with -fpermissive (the 64-bit headers take another path).
  target_compile_options(juce_shared PRIVATE -fpermissive -include ${CMAKE_CURRENT_LIST_DIR}/juce_mingw32_fixes.h)
endif()
