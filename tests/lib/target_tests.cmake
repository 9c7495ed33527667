# Read by ctest before it runs anything (tracklore_add_suite's TARGETS):
# a test for each row that `listing` prints, "NAME CASE-ID LABEL,... TIMEOUT",
# running `command` on the cases whose ids hold CASE-ID, shuffled, with its
# report in `reports`. A listing that fails becomes a test that fails with
# the listing's own error.
execute_process(COMMAND ${listing} OUTPUT_VARIABLE rows RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
    list(GET listing -1 build)
    add_test(window_targets_${build} ${listing})
    return()
endif()
string(REPLACE "\n" ";" rows "${rows}")
foreach(row IN LISTS rows)
    if(NOT row)
        continue()
    endif()
    separate_arguments(fields UNIX_COMMAND "${row}")
    list(GET fields 0 name)
    list(GET fields 1 id)
    list(GET fields 2 labels)
    list(GET fields 3 timeout)
    string(REPLACE "," ";" labels "${labels}")
    add_test(${name} ${command} -k ${id} --random-order-bucket=global
        --junitxml=${reports}/${name}.xml)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
endforeach()
