function check_listed (listed, modules, where)
  % Fails, naming the missing piece, unless LISTED (the names a table in
  % WHERE covers) holds each of MODULES, the build's, and nothing else.
  for name = setdiff (modules, listed)
    error ("module %s is in EDGEKIT_MODULES but has no entry in %s", name{1}, where);
  end
  for name = setdiff (listed, modules)
    error ("module %s has an entry in %s but is not in EDGEKIT_MODULES", name{1}, where);
  end
end
