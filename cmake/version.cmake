# SPDX-License-Identifier: MIT
# The version every part of the program and its packages carry, from the release number in
# release.cmake and, for builds between releases, from git:
#
#   TEMPOLINO_VERSION          1.0.0 for the release itself; between releases
#                              1.0.1~<n>.git<yyyymmdd>.<commit>, n the commits since the
#                              release: after the release and before any next one, in the
#                              order the commits were made (Debian's order, where ~ sorts first)
#   TEMPOLINO_DEBIAN_VERSION   TEMPOLINO_VERSION with the package's Debian revision, -1
#   TEMPOLINO_WINDOWS_VERSION  three numbers, the only ones Windows Installer compares:
#                              major.minor.(patch * 1000 + n); 1.0.0 for the release, 1.0.<n>
#                              after it, 1.0.1000 for a release 1.0.1
#
# Without git (a source archive) a build is the release. The date is the commit's, so the
# same commit gives the same version wherever and whenever it is built.
include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" release_ok "${TEMPOLINO_RELEASE}")
if(NOT release_ok)
    message(FATAL_ERROR "release.cmake: the release must be three numbers, not ${TEMPOLINO_RELEASE}")
endif()
set(release_major ${CMAKE_MATCH_1})
set(release_minor ${CMAKE_MATCH_2})
set(release_patch ${CMAKE_MATCH_3})

set(since_release 0)
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/../.git)
    set(source ${CMAKE_CURRENT_LIST_DIR}/..)
    macro(tempolino_git out)
        execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${source}
                        OUTPUT_VARIABLE ${out} OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE git_failed ERROR_QUIET)
        if(git_failed)
            message(FATAL_ERROR "git ${ARGN} failed: the version cannot be told")
        endif()
    endmacro()
    tempolino_git(shallow rev-parse --is-shallow-repository)
    if(shallow STREQUAL "true")
        # Builds from shallow clones are between releases, in no known order among themselves.
        message(WARNING "A shallow clone cannot count its commits since ${TEMPOLINO_RELEASE}; "
                        "'git fetch --unshallow' for a version that orders upgrades")
        set(since_release 1)
    else()
        tempolino_git(release_commit log -1 --format=%H -- cmake/release.cmake)
        tempolino_git(since_release rev-list --count ${release_commit}..HEAD)
    endif()
    tempolino_git(head_date log -1 --format=%cd --date=format:%Y%m%d HEAD)
    tempolino_git(head_commit rev-parse --short=7 HEAD)
    # A commit or checkout configures again, so the version follows HEAD.
    tempolino_git(head_file rev-parse --path-format=absolute --git-path HEAD)
    # On a branch, its ref file moves with each commit; a detached HEAD is its own file.
    execute_process(COMMAND ${GIT_EXECUTABLE} symbolic-ref -q HEAD WORKING_DIRECTORY ${source}
                    OUTPUT_VARIABLE head_ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set_property(DIRECTORY ${source} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_file})
    if(head_ref)
        tempolino_git(ref_file rev-parse --path-format=absolute --git-path ${head_ref})
        if(EXISTS ${ref_file})
            set_property(DIRECTORY ${source} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ref_file})
        endif()
    endif()
endif()

if(since_release EQUAL 0)
    set(TEMPOLINO_VERSION ${TEMPOLINO_RELEASE})
else()
    math(EXPR next_patch "${release_patch} + 1")
    set(TEMPOLINO_VERSION
        "${release_major}.${release_minor}.${next_patch}~${since_release}.git${head_date}.${head_commit}")
endif()
set(TEMPOLINO_DEBIAN_VERSION ${TEMPOLINO_VERSION}-1)
if(since_release GREATER 999)
    message(FATAL_ERROR "${since_release} commits since ${TEMPOLINO_RELEASE}: Windows numbers "
                        "no more than 999 between releases; make a release")
endif()
math(EXPR windows_build "${release_patch} * 1000 + ${since_release}")
if(release_major GREATER 255 OR release_minor GREATER 255 OR windows_build GREATER 65535)
    message(FATAL_ERROR "${TEMPOLINO_RELEASE} is beyond what Windows Installer can number")
endif()
set(TEMPOLINO_WINDOWS_VERSION "${release_major}.${release_minor}.${windows_build}")
