# Writes OUTPUT as INPUT compressed with `gzip -9n`, passed through the
# program FILTER first when one is given. SOURCE_DATE_EPOCH goes to the filter
# for any date it prints.
#   cmake -DINPUT=... -DOUTPUT=... [-DFILTER=...] -DSOURCE_DATE_EPOCH=... -P gzip_doc.cmake
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
if(FILTER)
    set(filter_command COMMAND ${FILTER})
endif()
execute_process(${filter_command} COMMAND gzip -9n
    INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
    RESULTS_VARIABLE results)
foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
        file(REMOVE ${OUTPUT})
        message(FATAL_ERROR "Making ${OUTPUT} from ${INPUT} failed: ${results}")
    endif()
endforeach()
