# The reliability suite (ctest label "reliability"): in the plain builds, the kill loop, the
# ways the game ends, the damaged and foreign store files, the hostile cross-promotion input,
# the bad command-line and script values; in the ThreadSanitizer build, the ad thread's stress
# runs; in the fuzz build, each libFuzzer target for RELIABILITY_FUZZ_SECONDS. Every table
# prints "reliability: TABLE: N cases tried, M faults found"; scripts/reliability.sh collects them.
set(RELIABILITY_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz target runs in the reliability suite")

function(bl_reliability_test name target filter)
  add_test(NAME reliability/${name} COMMAND ${target} --gtest_filter=${filter})
  set_tests_properties(reliability/${name} PROPERTIES LABELS reliability TIMEOUT 900)
endfunction()

enable_testing()
if(BUSLINE_FUZZ)
  foreach(fuzz_src IN LISTS BL_FUZZ_SOURCES)
    get_filename_component(fuzz_name ${fuzz_src} NAME_WE)
    add_test(NAME reliability/fuzz/${fuzz_name}
             COMMAND bash ${PROJECT_SOURCE_DIR}/fuzz/run_target.sh $<TARGET_FILE:fuzz_${fuzz_name}> ${fuzz_name}
                     ${RELIABILITY_FUZZ_SECONDS})
    set_tests_properties(reliability/fuzz/${fuzz_name} PROPERTIES LABELS reliability
                         TIMEOUT 900)
  endforeach()
elseif(NOT BUSLINE_TESTS)
  # no tests to gather
elseif(BUSLINE_TSAN)
  bl_reliability_test(ad-thread-stress test_threads "AdNetworkThreads.*:AdsThreads.*")
else()
  bl_reliability_test(store-kill-loop test_store "StoreCrash.*")
  bl_reliability_test(exit-paths test_store "ExitPaths.*:ExitSignals.*")
  bl_reliability_test(damaged-store-files test_store "StoreDamage.*:StoreForeign.*")
  bl_reliability_test(hostile-cross-promotion test_crosspromo "OutsideInput.*")
  bl_reliability_test(bad-values test_app "ScriptRunner.Bad*:ScriptRunner.AnApp*")
endif()
