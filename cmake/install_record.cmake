# SPDX-License-Identifier: MIT
# Run by `cmake --install`: a real install (not cpack's, which stages under DESTDIR) keeps a
# record in the build tree of the files it put there and of the folders it made, so that
# `cmake --build <tree> --target uninstall` takes away exactly those, whatever has been
# installed or packaged from the tree since. One record per prefix.
#
# Set before inclusion: TEMPOLINO_INSTALL_DIRS (every folder files go into, relative to the
# prefix) and TEMPOLINO_INSTALL_RECORDS (the folder of records).

function(tempolino_install_begin)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
        return()
    endif()
    set(made "")
    foreach(dir IN LISTS TEMPOLINO_INSTALL_DIRS)
        set(path "${CMAKE_INSTALL_PREFIX}/${dir}")
        while(NOT EXISTS "${path}")
            list(APPEND made "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES made)
    set_property(GLOBAL PROPERTY tempolino_install_made "${made}")
endfunction()

function(tempolino_install_end)
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
        return()
    endif()
    string(MD5 name "${CMAKE_INSTALL_PREFIX}")
    set(record "${TEMPOLINO_INSTALL_RECORDS}/${name}.cmake")
    set(files "")
    set(folders "")
    if(EXISTS "${record}")
        include("${record}")  # an earlier install to this prefix: what it made stays ours
    endif()
    get_property(made GLOBAL PROPERTY tempolino_install_made)
    set(were_made "")
    foreach(folder IN LISTS made)
        if(IS_DIRECTORY "${folder}")
            list(APPEND were_made "${folder}")
        endif()
    endforeach()
    set(made ${were_made})
    list(APPEND files ${CMAKE_INSTALL_MANIFEST_FILES})
    list(APPEND folders ${made})
    list(REMOVE_DUPLICATES files)
    list(REMOVE_DUPLICATES folders)
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
        get_filename_component(dir "${file}" DIRECTORY)
        file(RELATIVE_PATH dir "${CMAKE_INSTALL_PREFIX}" "${dir}")
        if(NOT dir IN_LIST TEMPOLINO_INSTALL_DIRS)
            message(WARNING "${file}: its folder is not in TEMPOLINO_INSTALL_DIRS, so removal "
                            "would leave it if the install made it")
        endif()
    endforeach()
    file(WRITE "${record}" "set(prefix [==[${CMAKE_INSTALL_PREFIX}]==])\n"
                           "set(files [==[${files}]==])\nset(folders [==[${folders}]==])\n")
endfunction()
