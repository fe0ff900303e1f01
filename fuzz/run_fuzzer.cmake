# Runs one fuzz target for SECONDS on a fresh copy of its seeds (see CMakeLists.txt). Fails, with
# the failing input kept in WORK/findings/NAME/, when the target finds a fault.
set(corpus ${WORK}/corpus/${NAME})
set(findings ${WORK}/findings/${NAME})
set(home ${WORK}/home/${NAME})
file(REMOVE_RECURSE ${corpus} ${home})
file(MAKE_DIRECTORY ${corpus} ${findings} ${home})

file(GLOB seeds ${SEEDS}/${NAME}/* ${MADE}/${NAME}/*)
if(EXISTS ${SEEDS}/${NAME}.store)
  file(STRINGS ${SEEDS}/${NAME}.store patterns REGEX "^[^#]")
  foreach(pattern IN LISTS patterns)
    string(STRIP "${pattern}" pattern)
    if(pattern)
      file(GLOB_RECURSE found ${STORE}/${pattern})
      list(APPEND seeds ${found})
    endif()
  endforeach()
endif()
if(NOT seeds)
  message(FATAL_ERROR "${NAME}_fuzz has no seeds (fuzz/seeds/${NAME}/ or fuzz/seeds/${NAME}.store)")
endif()
# Files of one name from several folders must not overwrite one another.
set(index 0)
foreach(seed IN LISTS seeds)
  get_filename_component(base ${seed} NAME)
  file(COPY_FILE ${seed} ${corpus}/${index}_${base})
  math(EXPR index "${index} + 1")
endforeach()

# In the folder beside the sample store, as the game runs: files a target's input names (the
# pictures of a logo list, the textures of a skin or model) are found as the game finds them.
get_filename_component(beside ${STORE} DIRECTORY)
execute_process(
  WORKING_DIRECTORY ${beside}
  COMMAND ${CMAKE_COMMAND} -E env APPDATA=${home} SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
          ${TARGET} -max_total_time=${SECONDS} -timeout=30 -rss_limit_mb=2048
          -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix=${findings}/ ${corpus}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAME}_fuzz found a fault (exit ${result}); the input is in ${findings}/")
endif()
