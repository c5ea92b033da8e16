# Labels and time-outs of the tests (see CONTRIBUTING.md, "Running tests").
#
#   fast    needs nothing outside the build (the default of the console-side programs)
#   window  a Qt test (every case of test_gui)
#   tools   starts exiftool, ffmpeg, ImageMagick or another outside program
#   slow    takes more than a few seconds
#
# A GoogleTest case carries its program's label unless its suite or the case itself is
# named below: one entry a line, "Suite" (every case, TEST_P and typed instantiations
# included) or "Suite.Case". `scripts/test-labels.sh` lists the cases that start outside
# programs or run long but are not named here.

set(MORV_TOOLS_TESTS
  AsfMeta.FfmpegFilesAgreeWithExifTool
  AudioTagsE2E
  AudioTools
  AvFfmpeg
  CommandLineSwitches.ProcessAddsTheAssociationWithoutAWindow
  ConcurrentRead
  EPubMetaTest.MetadataElementsBecomeValues
  EPubMetaTest.TheContainerNamesThePackageDocumentElseTheFixedPlacesDo
  ExeMetaTest
  Exif.AgreesWithExifTool
  Exif.BigEndianTiffFileFromWriter
  ExifTool
  ExifToolE2E
  GpsLookup
  GuideTagExamples
  GuideTest.EveryRunShownGivesTheOutputShown
  Https
  ImageMetaDifferential
  ImageSize
  Iptc.AgreesWithExifTool
  ItemDetailsPanel
  ItemDetailsRows.JpegGroupsMergedRowsAndFileFacts
  Jfif.AgreesWithExifTool
  Jpeg2000MetaDifferential
  JpegMetaDifferential
  MainCommands.MetadataOpensTheBatchWriterOverTheItems
  MetaDataBatchTest
  OdfMetaTest.MetaElementsAndStatisticsBecomeValues
  OOXmlMetaTest.ValuesAgreeWithExifTool
  OtfMeta.DejaVuFontsAgreeWithExifTool
  PdfMetaTest.EncryptedFilesKeepTheirCipherTextOut
  PdfMetaTest.GhostscriptFileAgreesWithExifTool
  PdfMetaTest.TheDocumentsXmpIsTheCatalogsOnly
  PdfPageTextTest.ContentsArrayObjectAgreesWithPdftotext
  PdfPageTextTest.GhostscriptFilesAgreeWithPdftotext
  QtffMeta.FfmpegFilesAgreeWithExifTool
  RawMetaDifferential
  RenInfo.GpsOfJpegFilesWrittenByExifTool
  RenInfoMediaTools
  RiffMeta.FfmpegFilesAgreeWithExifTool
  RunnerOutside
  ScriptE2E.EveryNativeAnswers
  SettingsDialog.ShellIntegrationIsRegisteredInProcess
  TiffMetaDifferential
  UpdateWindow
  UsageStatisticsTest.RealBatchPostsOnceWithConsent
  XmpExtended.AgreesWithExifTool
)

set(MORV_SLOW_TESTS
  AudioTools
  AvFfmpeg
  BatchRunnerPropertyTest.RandomMapsIntoAnotherFileSystem
  Exif.AgreesWithExifTool
  ExifTool
  ExifToolE2E
  GpsLookup
  GuideTest.EveryRunShownGivesTheOutputShown
  Https
  ImageMetaDifferential
  ImageSize
  Iptc.AgreesWithExifTool
  ItemDetailsPanel
  ItemDetailsRows.JpegGroupsMergedRowsAndFileFacts
  JpegMetaDifferential
  MainCommands.MetadataOpensTheBatchWriterOverTheItems
  MetaDataBatchTest
  MethodPanels.TooManyMethodsAreCutAtFiveHundred
  QtffMeta.FfmpegFilesAgreeWithExifTool
  RenInfo.GpsOfJpegFilesWrittenByExifTool
  RenInfoMediaTools
  RunnerOutside
  ScriptE2E.EveryNativeAnswers
  ScriptEngineTest.HeavyBuiltInCallsStopWithinTwiceTheLimit
  ScriptEngineTest.TimeInOutsideProgramsIsLeftOutOfTheLimit
  SettingsDialog.EveryTabStoresOnOkAndNothingOnCancel
  StopSignals
  TiffMetaDifferential
  UpdateWindow
  UsageStatisticsTest.RealBatchPostsOnceWithConsent
)

# Seconds a test may run, by label; a test with more than one label gets the longest. The
# sanitized build runs slower: its limits are three times these.
set(MORV_TEST_TIMEOUT_fast 30)
set(MORV_TEST_TIMEOUT_window 60)
set(MORV_TEST_TIMEOUT_tools 90)
set(MORV_TEST_TIMEOUT_slow 300)
set(MORV_TEST_TIMEOUT_SCALE 1)
if(MORV_SANITIZE)
  set(MORV_TEST_TIMEOUT_SCALE 3)
endif()

# The time-out of a label list, into VAR.
function(morv_test_timeout var labels)
  set(t 0)
  foreach(label ${labels})
    if(NOT DEFINED MORV_TEST_TIMEOUT_${label})
      message(FATAL_ERROR "unknown test label ${label} (fast, window, tools, slow)")
    endif()
    if(MORV_TEST_TIMEOUT_${label} GREATER t)
      set(t ${MORV_TEST_TIMEOUT_${label}})
    endif()
  endforeach()
  math(EXPR t "${t} * ${MORV_TEST_TIMEOUT_SCALE}")
  set(${var} ${t} PARENT_SCOPE)
endfunction()

# Labels and time-out of tests made with add_test: morv_test_labels(label... TESTS name...).
function(morv_test_labels)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "TESTS")
  morv_test_timeout(t "${ARG_UNPARSED_ARGUMENTS}")
  set_tests_properties(${ARG_TESTS} PROPERTIES LABELS "${ARG_UNPARSED_ARGUMENTS}" TIMEOUT ${t})
endfunction()

# Every add_test test of this folder without a label gets "fast", without a time-out its
# labels' one. Called at the end of each CMakeLists.txt that adds tests.
function(morv_default_test_labels)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} LABELS labels)
    if(NOT labels)
      set(labels fast)
      set_tests_properties(${test} PROPERTIES LABELS fast)
    endif()
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      morv_test_timeout(t "${labels}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${t})
    endif()
  endforeach()
endfunction()

# A GoogleTest program's cases as CTest tests, found when ctest runs: LABEL is the
# program's own label (fast or window), ENVIRONMENT the variables of every case. The cases
# named in MORV_TOOLS_TESTS and MORV_SLOW_TESTS get those labels too, and every case the
# program's name as a label.
function(morv_discover_tests target)
  cmake_parse_arguments(ARG "" "LABEL" "ENVIRONMENT" ${ARGN})
  morv_test_timeout(timeout ${ARG_LABEL})
  # NO_PRETTY_VALUES: the CTest names are the GoogleTest names (Inst/Suite.Case/0), so every
  # case is in the list the file below reads. (ctest adds to LABELS and ENVIRONMENT where it
  # sets them, and the discovery quotes each property word alone: both are set below.)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES TEST_LIST ${target}_TESTS PROPERTIES TIMEOUT ${timeout})
  # After the discovered tests are read, this file gives each its variables and the named
  # ones their labels.
  set(labels_plain ${ARG_LABEL})
  set(labels_tools ${ARG_LABEL} tools)
  set(labels_slow ${ARG_LABEL} slow)
  set(labels_both ${ARG_LABEL} tools slow)
  foreach(kind plain tools slow both)
    list(REMOVE_ITEM labels_${kind} fast)
    if(NOT labels_${kind})
      set(labels_${kind} fast)
    endif()
    morv_test_timeout(t_${kind} "${labels_${kind}}")
    # The program's name too: `ctest -L test_engine -j8` runs one program's cases.
    list(APPEND labels_${kind} ${target})
  endforeach()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${file} "# Variables and labels of the cases of ${target} (tests/TestLabels.cmake).
set(_morv_env [==[${ARG_ENVIRONMENT}]==])
set(_morv_tools [==[${MORV_TOOLS_TESTS}]==])
set(_morv_slow [==[${MORV_SLOW_TESTS}]==])
foreach(_t IN LISTS ${target}_TESTS)
  # Inst/Suite.Case/param, Suite/0.Case, Inst/Suite/0.Case: the suite and Suite.Case.
  set(_tools 0)
  set(_slow 0)
  string(FIND \"\${_t}\" \".\" _dot)
  if(_dot GREATER 0)
    string(SUBSTRING \"\${_t}\" 0 \${_dot} _suite)
    math(EXPR _dot \"\${_dot} + 1\")
    string(SUBSTRING \"\${_t}\" \${_dot} -1 _case)
    string(REGEX REPLACE \"/.*\" \"\" _case \"\${_case}\")
    string(REGEX REPLACE \"/[0-9]+$\" \"\" _suite \"\${_suite}\")
    string(REGEX REPLACE \"^.*/\" \"\" _suite \"\${_suite}\")
    foreach(_key \"\${_suite}\" \"\${_suite}.\${_case}\")
      list(FIND _morv_tools \"\${_key}\" _at)
      if(_at GREATER -1)
        set(_tools 1)
      endif()
      list(FIND _morv_slow \"\${_key}\" _at)
      if(_at GREATER -1)
        set(_slow 1)
      endif()
    endforeach()
  endif()
  if(_tools AND _slow)
    set(_labels \"${labels_both}\")
    set(_timeout ${t_both})
  elseif(_tools)
    set(_labels \"${labels_tools}\")
    set(_timeout ${t_tools})
  elseif(_slow)
    set(_labels \"${labels_slow}\")
    set(_timeout ${t_slow})
  else()
    set(_labels \"${labels_plain}\")
    set(_timeout ${t_plain})
  endif()
  set_tests_properties(\"\${_t}\" PROPERTIES ENVIRONMENT \"\${_morv_env}\" LABELS \"\${_labels}\" TIMEOUT \${_timeout})
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
