# cmake -D program=<file> -D beside=<names> -D objdump=<tool> -P ZandrexRunsAlone.cmake
# Fails when <program> needs a library found only beside it in the build (a library of ours) that
# is not one of <beside>: copied to a folder of its own, the program would not start.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${objdump} -p ${program} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the dynamic section of ${program}")
endif()
get_filename_component(folder ${program} DIRECTORY)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(entry ${needed})
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  string(STRIP "${library}" library)
  if(EXISTS ${folder}/${library} AND NOT library IN_LIST beside)
    message(FATAL_ERROR "${program} needs ${library}, which is not beside it where it runs alone")
  endif()
endforeach()
