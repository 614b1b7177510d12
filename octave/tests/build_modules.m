function names = build_modules ()
  % The build's module list (EDGEKIT_MODULES), which ctest hands every test
  % of the suite in the environment variable of that name.
  names = strsplit (strtrim (getenv ("EDGEKIT_MODULES")));
  if (isempty (names{1}))
    error ("EDGEKIT_MODULES is not set: run the suite through ctest");
  end
end
