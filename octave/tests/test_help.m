% Help as Octave and MATLAB users expect it: `help <name>` prints the text of
% the .m file beside each module, while calls still reach the module.

## The example of a help text: the lines after "Example" up to "See also".
## Code lines run; a comment line "% NAME = VALUE" claims what NAME holds
## afterwards, and the claim is checked. Every failure names the module.
%!function run_help_example (name, text)
%!  lines = strsplit (text, "\n");
%!  first = find (! cellfun ("isempty", regexp (lines, '^\s+Example\s*$')), 1);
%!  last = find (! cellfun ("isempty", regexp (lines, '^\s+See also')), 1);
%!  assert (! isempty (first) && ! isempty (last) && last > first, ...
%!          "%s: no example between a line \"Example\" and \"See also\"", name);
%!  code = strtrim (lines(first + 1:last - 1));
%!  code = code(! cellfun ("isempty", code));
%!  claims = 0;
%!  for k = 1:numel (code)
%!    claim = regexp (code{k}, '^%\s*(\w+) = (\[[^\]]*\]|[-\d.]+)(?:, (\w+) = (\[[^\]]*\]|[-\d.]+))?$', "tokens", "once");
%!    if (isempty (code{k}) || code{k}(1) != "%")
%!      try
%!        eval ([code{k} ";"]);
%!      catch failure
%!        error ("%s: the example's line \"%s\" fails: %s", name, code{k}, failure.message);
%!      end
%!    elseif (! isempty (claim))
%!      for c = 1:2:numel (claim)
%!        if (! isempty (claim{c}))
%!          assert (isequaln (eval (claim{c}), eval (claim{c+1})), "%s: the example claims %s = %s, but %s is %s", name, claim{c}, claim{c+1}, claim{c}, mat2str (eval (claim{c})));
%!          claims++;
%!        end
%!      end
%!    end
%!  end
%!  assert (claims > 0, "%s: the example states no result", name);
%!endfunction

## Calls reach the compiled module, not the help file of the same name.
%!test
%! for name = build_modules ()
%!   assert (exist (name{1}) == 3, "%s is not found as a MEX file", name{1});
%!   assert (! isempty (regexp (which (name{1}), [name{1} '\.mex$'])), "%s is %s", name{1}, which (name{1}));
%! end

## help prints the summary line, the sections a user looks for, and an
## example that runs as written and yields what its comment says.
%!test
%! for name = build_modules ()
%!   text = evalc (["help " name{1}]);
%!   assert (! isempty (strfind (text, [upper(name{1}) "  "])), "%s: no summary line", name{1});
%!   for section = {"Inputs", "Output", "Limits and errors", "Example"}
%!     assert (! isempty (regexp (text, ["^\\s+" section{1}], "lineanchors")), ...
%!             "%s: the help has no section %s", name{1}, section{1});
%!   end
%!   assert (! isempty (regexpi (text, "outside")), "%s: the help says nothing of points outside", name{1});
%!   run_help_example (name{1}, get_help_text (name{1}));
%! end

## lookfor shows each module's first help sentence: it ends where the H1
## line ends, not in the usage line after it.
%!test
%! for name = build_modules ()
%!   text = get_help_text (name{1});
%!   h1 = strtrim (strsplit (text, "\n"){1});
%!   assert (strcmp (strtrim (get_first_help_sentence (name{1}, 1024)), h1), ...
%!           "%s: the first help sentence does not end with the H1 line", name{1});
%! end
