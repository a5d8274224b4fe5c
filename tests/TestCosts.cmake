# ctest starts the costliest tests first, so that a long one does not run alone at the end. Once
# it has run the tests of a build folder it keeps figures of its own; these costs, the seconds
# one test of the program takes in an optimised build, stand in until then.
set(QV_TEST_COSTS
    RestartSmokeTest 60
    DupeSearchDifferentialTest 12
    HostileFilesTest 10
    ProgramSmokeTest 8
    HomeFolderSmokeTest 8
    DeletionKilledTest 3
    AnalysisDifferentialTest 3
    EndToEndTest 3
)

# The cost of each test of a program: its entry above, else 0 (ctest's own figures decide).
function(qv_test_cost out name)
    list(FIND QV_TEST_COSTS ${name} at)
    set(cost 0)
    if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        list(GET QV_TEST_COSTS ${at} cost)
    endif()
    set(${out} ${cost} PARENT_SCOPE)
endfunction()
