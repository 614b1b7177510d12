function run_suite (name)
  % Runs the %! blocks of one file (a suite file, or the help file that test
  % reads for a function on the path) and ends Octave with status 0 only
  % when every block passed; a file in which no block ran fails too.
  % Octave's test() returns a count and leaves the exit status alone, so this
  % is what lets ctest see a failure.
  [passed, total] = test (name, "quiet", stdout);
  failed = total - passed;
  printf ("%s: %d passed, %d failed\n", name, passed, failed);
  exit (double (total == 0 || failed > 0));
end
