# Command-line tests of dxg. Included by the build it declares the test; run with cmake -P (as the
# test does) it packs, lists, searches and exports archives and checks every answer.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(TARGET dxg)
    add_test(NAME dxg_cli
             COMMAND ${CMAKE_COMMAND} -DDXG=$<TARGET_FILE:dxg> -DDATA=${CMAKE_CURRENT_SOURCE_DIR}/data
                     "-DRUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/dxg_cli -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(dxg_cli PROPERTIES LABELS unit TIMEOUT 120)
  endif()
  return()
endif()

function(fail msg)
  message(FATAL_ERROR "dxg_cli: ${msg}")
endfunction()

# Runs dxg with the arguments given; sets OUT, ERR and RC in the caller.
function(dxg)
  # RUNNER: the emulator that runs a cross-built dxg (Wine), empty for a native one.
  execute_process(COMMAND ${RUNNER} ${DXG} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
  set(RC "${rc}" PARENT_SCOPE)
endfunction()

function(expect_contains text part what)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    fail("${what}: expected '${part}' in: ${text}")
  endif()
endfunction()

function(expect_same_file a b what)
  file(SHA256 "${a}" ha)
  file(SHA256 "${b}" hb)
  if(NOT ha STREQUAL hb)
    fail("${what}: ${a} and ${b} differ")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/art" "${WORK}/sfx")
foreach(f rose.jpg pygame_icon.bmp rose-rle8.bmp pilrcic.bmp rose-core8.bmp rose-alpha.png)
  configure_file("${DATA}/${f}" "${WORK}/art/${f}" COPYONLY)
endforeach()
foreach(f percussion-10.wav cembalo-3.wav)
  configure_file("${DATA}/${f}" "${WORK}/sfx/${f}" COPYONLY)
endforeach()
find_program(CONVERT convert)

# --- pictures --------------------------------------------------------------------------------------
file(WRITE "${WORK}/pictures.txt" "archive pictures            # menu pictures
item Rose
  file art/rose.jpg
  class TJPEGImage
  pattern 10 10
  skip 4 2
  color clFuchsia

item Icon
  file art/pygame_icon.bmp
  class TBitmap
  transparent 0
item Rle
  file art/rose-rle8.bmp
  color 0x00123456
item Mono
  file art/pilrcic.bmp
item Core
  file art/rose-core8.bmp
  systemmemory 1
item Png
  file art/rose-alpha.png
  class TBitmap
colortable 1
")
dxg(pack "${WORK}/pictures.txt" "${WORK}/pictures.dxg")
if(NOT RC EQUAL 0)
  fail("pack failed: ${ERR}")
endif()
dxg(pack "${WORK}/pictures.txt" "${WORK}/again.dxg")
expect_same_file("${WORK}/pictures.dxg" "${WORK}/again.dxg" "pack is reproducible")

dxg(list "${WORK}/pictures.dxg")
string(REGEX MATCHALL "[^\n]+" lines "${OUT}")
list(LENGTH lines n)
if(NOT n EQUAL 6)
  fail("list: 6 lines expected, got: ${OUT}")
endif()
list(GET lines 0 rose)
foreach(part "\"index\":0" "\"name\":\"Rose\"" "\"class\":\"TJPEGImage\"" "\"width\":10" "\"height\":10"
             "\"patternWidth\":10" "\"skipWidth\":4" "\"skipHeight\":2" "\"patternCount\":20"
             "\"transparent\":true" "\"transparentColor\":16711935" "\"pictureWidth\":70" "\"pictureHeight\":46")
  expect_contains("${rose}" "${part}" "list Rose")
endforeach()
list(GET lines 1 icon)
foreach(part "\"class\":\"TBitmap\"" "\"transparent\":false" "\"patternCount\":1" "\"width\":32")
  expect_contains("${icon}" "${part}" "list Icon")
endforeach()
list(GET lines 2 rle)
expect_contains("${rle}" "\"transparentColor\":1193046" "list Rle")
list(GET lines 4 core)
expect_contains("${core}" "\"systemMemory\":true" "list Core")

dxg(find "${WORK}/pictures.dxg" ICON)
if(NOT RC EQUAL 0 OR NOT OUT STREQUAL "1\n")
  fail("find ICON: ${RC} '${OUT}' ${ERR}")
endif()
dxg(find "${WORK}/pictures.dxg" R1Fish)
if(NOT RC EQUAL 1)
  fail("find of a missing name must exit 1")
endif()
expect_contains("${ERR}" "Image 'R1Fish' not found" "find R1Fish")

dxg(export "${WORK}/pictures.dxg" "${WORK}/out")
if(NOT RC EQUAL 0)
  fail("export failed: ${ERR}")
endif()
set(i 0)
foreach(f rose.jpg pygame_icon.bmp rose-rle8.bmp pilrcic.bmp rose-core8.bmp rose-alpha.png)
  set(name "00${i}.ppm")
  if(NOT EXISTS "${WORK}/out/${name}")
    fail("export: ${name} missing")
  endif()
  if(CONVERT)
    # ImageMagick also writes a picture it only complains about, so its output decides. Alpha is
    # dropped, not composited, when a picture is packed.
    execute_process(COMMAND ${CONVERT} "${WORK}/art/${f}" -alpha off -depth 8 "${WORK}/ref${i}.ppm"
                    ERROR_QUIET)
    if(EXISTS "${WORK}/ref${i}.ppm")
      expect_same_file("${WORK}/out/${name}" "${WORK}/ref${i}.ppm" "export of ${f} against ImageMagick")
    endif()
  endif()
  math(EXPR i "${i} + 1")
endforeach()

# --- names: archive text is Windows-1252, listed as valid JSON in UTF-8 ---------------------------
# A name of a quote, a backslash, control characters and every byte from 0x80 up; what it must
# read as is built from the code points the code page gives those bytes.
set(points_80_9f 20ac 0081 201a 0192 201e 2026 2020 2021 02c6 2030 0160 2039 0152 008d 017d 008f
                 0090 2018 2019 201c 201d 2022 2013 2014 02dc 2122 0161 203a 0153 009d 017e 0178)
string(ASCII 81 34 92 1 31 127 name)  # Q " \ SOH US DEL
set(escaped "Q\\\"\\\\\\u0001\\u001f\\u007f")
foreach(byte RANGE 128 255)
  string(ASCII ${byte} c)
  string(APPEND name "${c}")
  if(byte LESS 160)
    math(EXPR i "${byte} - 128")
    list(GET points_80_9f ${i} point)
  else()
    math(EXPR point "${byte}" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "00" point "${point}")
  endif()
  string(APPEND escaped "\\u${point}")
endforeach()
string(JSON expected GET "{\"n\":\"${escaped}\"}" n)
file(WRITE "${WORK}/names.txt" "archive pictures\nitem ${name}\n  file art/pilrcic.bmp\n")
dxg(pack "${WORK}/names.txt" "${WORK}/names.dxg")
if(NOT RC EQUAL 0)
  fail("pack of a Windows-1252 name failed: ${ERR}")
endif()
dxg(list "${WORK}/names.dxg")
string(JSON listed ERROR_VARIABLE json_error GET "${OUT}" name)
if(json_error)
  fail("list of a Windows-1252 name is not valid JSON (${json_error}): ${OUT}")
endif()
if(NOT listed STREQUAL expected)
  fail("list of a Windows-1252 name: expected '${expected}', got '${listed}'")
endif()

# --- waves -----------------------------------------------------------------------------------------
file(WRITE "${WORK}/waves.txt" "archive waves
item Beep
  file sfx/percussion-10.wav
  looped 1
  maxplaying 2
item Die
  file sfx/cembalo-3.wav
")
dxg(pack "${WORK}/waves.txt" "${WORK}/waves.dxg")
if(NOT RC EQUAL 0)
  fail("pack waves failed: ${ERR}")
endif()
dxg(list "${WORK}/waves.dxg")
string(REGEX MATCHALL "[^\n]+" lines "${OUT}")
list(GET lines 0 beep)
foreach(part "\"name\":\"Beep\"" "\"class\":\"wave\"" "\"formatBytes\":16" "\"dataBytes\":1114"
             "\"looped\":true" "\"maxPlayingCount\":2")
  expect_contains("${beep}" "${part}" "list Beep")
endforeach()
list(GET lines 1 die)
expect_contains("${die}" "\"looped\":false" "list Die")
dxg(find "${WORK}/waves.dxg" die)
if(NOT OUT STREQUAL "1\n")
  fail("find die: '${OUT}' ${ERR}")
endif()
dxg(find "${WORK}/waves.dxg" Ham1)
expect_contains("${ERR}" "Wave 'Ham1' not found" "find Ham1")
dxg(export "${WORK}/waves.dxg" "${WORK}/sounds")
expect_same_file("${WORK}/sounds/000.wav" "${DATA}/percussion-10.wav" "export of a wave")
expect_same_file("${WORK}/sounds/001.wav" "${DATA}/cembalo-3.wav" "export of a wave")

# --- failures --------------------------------------------------------------------------------------
execute_process(COMMAND head -c 300 "${WORK}/pictures.dxg" OUTPUT_FILE "${WORK}/truncated.dxg")
foreach(bad "${WORK}/truncated.dxg" "${WORK}/pictures.txt")
  foreach(cmd list export)
    if(cmd STREQUAL "list")
      dxg(list "${bad}")
    else()
      dxg(export "${bad}" "${WORK}/bad-out")
    endif()
    if(NOT RC EQUAL 1)
      fail("${cmd} of a bad archive must exit 1, got ${RC}")
    endif()
    expect_contains("${ERR}" "Invalid stream format" "${cmd} of ${bad}")
  endforeach()
endforeach()
dxg(list "${WORK}/no-such.dxg")
if(NOT RC EQUAL 1)
  fail("list of a missing file must exit 1")
endif()

set(cases "colour 1|unknown key 'colour'"
          "file art/none.png|file not found"
          "looped 1|applies to wave archives only"
          "pattern 10|takes 2 values"
          "color clPink|not a colour")
foreach(c ${cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 line)
  list(GET fields 1 message)
  file(WRITE "${WORK}/broken.txt" "archive pictures\nitem X\n  file art/rose.jpg\n  ${line}\n")
  if(line MATCHES "^file")
    file(WRITE "${WORK}/broken.txt" "archive pictures\nitem X\n  ${line}\n")
  endif()
  file(REMOVE "${WORK}/broken.dxg")
  dxg(pack "${WORK}/broken.txt" "${WORK}/broken.dxg")
  if(NOT RC EQUAL 1 OR EXISTS "${WORK}/broken.dxg")
    fail("pack with '${line}' must exit 1 and write nothing")
  endif()
  expect_contains("${ERR}" "${message}" "pack with '${line}'")
endforeach()

dxg()
if(NOT RC EQUAL 2)
  fail("no arguments must print the usage and exit 2")
endif()
message(STATUS "dxg_cli: all checks passed")
