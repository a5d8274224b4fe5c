/*
 * Arranges the engine's failures as a hierarchy over std::runtime_error, so a handler can catch
 * one kind of load failure, all database failures or all engine failures. The derived types add no
 * data and inherit the constructor, so only the type tells them apart. Catch clauses for derived
 * types must precede those for their bases.
 */
#pragma once

#include <stdexcept>
#include <string>

// The engine's failures. Each carries only its message, which users see as it stands.
class ETWException : public std::runtime_error
{
  public:
    explicit ETWException(const std::string& message) : std::runtime_error(message) {}
};

class ETWDBException : public ETWException
{
  public:
    using ETWException::ETWException;
};

class ETWDBLoadFileError : public ETWDBException
{
  public:
    using ETWDBException::ETWDBException;
};

class ETWDBLoadFolderError : public ETWDBException
{
  public:
    using ETWDBException::ETWDBException;
};

class ETWDBLoadRootError : public ETWDBException
{
  public:
    using ETWDBException::ETWDBException;
};

class ETWDBLoadCatalogError : public ETWDBException
{
  public:
    using ETWDBException::ETWDBException;
};

class ETWDBLoadSpamListError : public ETWDBException
{
  public:
    using ETWDBException::ETWDBException;
};
