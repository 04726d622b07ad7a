# kest_embed_worker_data(FOLDER OUTPUT): writes OUTPUT, a C++ fragment that embeds every file below FOLDER (laid out
# like the setup worker's data root, config/KEVO/... and ports/runtime/...) except its top README.md, as the table
# kWorkerDataFiles of setup::EmbeddedDataFile and its count kWorkerDataFileCount.
# Fixed: the build follows the folder's contents. A file added anywhere below it (the folder's own time stamp changes
# only for a name added directly in it) or removed reconfigures through the CONFIGURE_DEPENDS glob, and a changed file
# through the configure dependency on it; before, a list added later to a subfolder was never embedded.
function(kest_embed_worker_data folder output)
    if(NOT IS_DIRECTORY "${folder}")
        message(FATAL_ERROR "The worker data folder ${folder} does not exist (KEST_WORKER_DATA names the folder of "
                            "the setup worker's data files, e.g. DIR/worker-data of \"kest_fixture rom DIR\")")
    endif()
    file(GLOB_RECURSE paths CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
    list(REMOVE_ITEM paths README.md)
    list(SORT paths)
    set(arrays "")
    set(table "")
    set(count 0)
    foreach(relative IN LISTS paths)
        file(READ ${folder}/${relative} hex HEX)
        string(LENGTH "${hex}" hex_length)
        math(EXPR size "${hex_length} / 2")
        string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
        string(APPEND arrays "const uint8_t kWorkerData${count}[] = { ${bytes}0 };\n")
        string(APPEND table "    { \"${relative}\", kWorkerData${count}, ${size} },\n")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/${relative})
        math(EXPR count "${count} + 1")
    endforeach()
    file(CONFIGURE OUTPUT ${output}
         CONTENT "// Generated from a worker data folder; do not edit.\n${arrays}\
const setup::EmbeddedDataFile kWorkerDataFiles[] = {\n${table}    { nullptr, nullptr, 0 },\n};\n\
constexpr size_t kWorkerDataFileCount = ${count};\n")
endfunction()
