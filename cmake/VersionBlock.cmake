# The program file's version block: the version values of the build settings, written into the
# ELF section ".qv_version" of each executable that calls qv_add_version_block.

function(qv_c_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" " " value "${value}")
    set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

function(qv_version_entries out)
    set(text "")
    foreach(pair IN LISTS ARGN)
        string(FIND "${pair}" "=" eq)
        string(SUBSTRING "${pair}" 0 ${eq} key)
        math(EXPR start "${eq} + 1")
        string(SUBSTRING "${pair}" ${start} -1 value)
        qv_c_string(k "${key}")
        qv_c_string(v "${value}")
        string(APPEND text "    ${k} \"\\0\" ${v} \"\\0\"\n")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(qv_add_version_block target)
    set(file "${CMAKE_BINARY_DIR}/generated/VersionBlock.cpp")
    qv_version_entries(QV_VERSION_ENTRIES
        "CompanyName=${QUORVANE_COMPANY_NAME}"
        "FileDescription=${QUORVANE_PRODUCT_NAME}"
        "FileVersion=${QUORVANE_FILE_VERSION}"
        "LegalCopyright=${QUORVANE_LEGAL_COPYRIGHT}"
        "ProductName=${QUORVANE_PRODUCT_NAME}"
        "ProductVersion=${QUORVANE_PRODUCT_VERSION}"
        "Website=${QUORVANE_WEBSITE}"
        "eMail=${QUORVANE_SUPPORT_EMAIL}"
        "SalesPhone=${QUORVANE_SALES_PHONE}"
        "TechPhone=${QUORVANE_TECH_PHONE}"
        "SalePrice=${QUORVANE_SALE_PRICE}")
    set(QV_FIXED_VERSION
        "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${QUORVANE_BUILD_NUMBER}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/VersionBlock.cpp.in" "${file}" @ONLY)
    target_sources(${target} PRIVATE "${file}")
endfunction()
