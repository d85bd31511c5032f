# The JUCE modules, compiled once in one static library shared by the panel, the tests and the
# tools. Each system adds its own definitions and libraries after including this.
if(NOT WIN32)
  # Linux windows repaint from a timer at the display's rate for as long as they exist, which
  # keeps an idle program (a hidden panel with its tray icon) waking a hundred times a second:
  # the framework's window code, patched so that timer rests while there is nothing to paint.
  get_target_property(_gui_sources juce_gui_basics INTERFACE_SOURCES)
  list(FILTER _gui_sources INCLUDE REGEX "/juce_gui_basics\\.cpp$")
  get_filename_component(_gui_module ${_gui_sources} DIRECTORY)
  set(_patched ${CMAKE_BINARY_DIR}/juce_patched/juce_gui_basics)
  set(_patch ${CMAKE_CURRENT_LIST_DIR}/juce_linux_idle_vblank.patch)
  if(NOT EXISTS ${_patched}/.patched OR ${_patch} IS_NEWER_THAN ${_patched}/.patched)
    file(REMOVE_RECURSE ${_patched})
    file(COPY ${_gui_module}/ DESTINATION ${_patched})
    execute_process(COMMAND patch -p1 -d ${_patched} -i ${_patch} RESULT_VARIABLE _patch_result OUTPUT_QUIET)
    if(NOT _patch_result EQUAL 0)
      message(FATAL_ERROR "the framework's window code does not take ${_patch}")
    endif()
    file(TOUCH ${_patched}/.patched)
  endif()
  get_target_property(_all_gui_sources juce_gui_basics INTERFACE_SOURCES)
  list(TRANSFORM _all_gui_sources REPLACE "^${_gui_module}/juce_gui_basics\\.cpp$" "${_patched}/juce_gui_basics.cpp")
  set_target_properties(juce_gui_basics PROPERTIES INTERFACE_SOURCES "${_all_gui_sources}")
endif()
add_library(juce_shared STATIC)
target_link_libraries(juce_shared
  PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
          juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_devices
          juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils
  PUBLIC juce::juce_recommended_config_flags)
# The modules' own definitions and include folders reach every user of the library.
target_compile_definitions(juce_shared PUBLIC
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_USE_OGGVORBIS=0
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_STANDALONE_APPLICATION=1
  JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_LADSPA=0
  INTERFACE $<TARGET_PROPERTY:juce_shared,COMPILE_DEFINITIONS>)
target_include_directories(juce_shared INTERFACE $<TARGET_PROPERTY:juce_shared,INCLUDE_DIRECTORIES>)
target_compile_options(juce_shared PRIVATE -w)
