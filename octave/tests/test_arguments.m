% Argument checks in Octave: every misfit raises its identifier and leaves
% Octave running, with the module still answering.

## Every misfit: module, identifier reason, the inputs of the call, and how
## many outputs it asks for. Each module's valid call and what its inputs take
## come from the contract table (contract_calls, which the build writes); the
## module's own limits are called by hand below.
%!function calls = bad_calls ()
%!  calls = cell (0, 4);
%!  misfits = {"a", "char"; true, "logical"; single(1), "single"; int32(1), "int32";
%!             uint8(1), "uint8"; {1}, "cell"; struct("a", 1), "struct"; @sin, "function"};
%!  modules = contract_calls ();
%!  check_listed ({modules.name}, build_modules (), "the contract calls");
%!  for module = modules
%!    good = module.inputs;
%!    name = module.name;
%!    for k = 1:numel (good)
%!      is_image = module.image(k);
%!      for m = 1:rows (misfits)
%!        args = good;
%!        args{k} = misfits{m,1};
%!        if (! is_image)
%!          calls(end+1,:) = {name, "notDouble", args, 1};
%!        elseif (! isnumeric (misfits{m,1}) && ! islogical (misfits{m,1}))
%!          calls(end+1,:) = {name, "imageClass", args, 1};
%!        end
%!      end
%!      if (is_image)
%!        for wide = {int64(1), uint64(1)}
%!          args = good;
%!          args{k} = wide{1};
%!          calls(end+1,:) = {name, "imageClass", args, 1};
%!        end
%!        args = good;
%!        args{k} = repmat (good{k}, [1 1 3]);
%!        calls(end+1,:) = {name, "notMatrix", args, 1};
%!      end
%!      args = good;
%!      args{k} = sparse (good{k});
%!      calls(end+1,:) = {name, "sparse", args, 1};
%!      args = good;
%!      args{k} = zeros (0, 2^31);
%!      calls(end+1,:) = {name, "tooLarge", args, 1};
%!      args{k} = zeros (2^31, 0);
%!      calls(end+1,:) = {name, "tooLarge", args, 1};
%!    end
%!    for n = [0:numel(good) - 1, numel(good) + 1]
%!      args = [good, {1}];
%!      calls(end+1,:) = {name, "nargin", args(1:n), 1};
%!    end
%!    calls(end+1,:) = {name, "nargout", good, module.outputs + 1};
%!    calls(end+1,:) = {name, "nargout", good, module.outputs + 3};
%!    if (any (strcmp (module.limits, "shortY")))
%!      args = good;
%!      args{2} = args{2}(1:end-1);
%!      calls(end+1,:) = {name, "shortY", args, 1};
%!    end
%!  end
%!  X = [0 2.5 9];
%!  calls(end+1,:) = {"limitxy", "emptyBound", {X, X, [], 4}, 2};
%!  calls(end+1,:) = {"limitxy", "emptyBound", {X, X, 4, zeros(1, 0)}, 2};
%!  I = magic (4);
%!  calls(end+1,:) = {"profcost", "tooManySamples", {ones(1, 52), ones(1, 52), 1:49, 0, I}, 2};
%!  calls(end+1,:) = {"profcost", "shortY", {ones(2, 9), ones(9, 1), 1:6, 0, I}, 2};
%!  calls(end+1,:) = {"profcost", "shortP", {ones(2, 9), ones(2, 9), 1:5, 0, I}, 2};
%!  calls(end+1,:) = {"profcost", "shortP", {ones(1, 7), ones(1, 7), [], 0, I}, 1};
%!  calls(end+1,:) = {"profcost", "emptyR", {ones(2, 9), ones(2, 9), 1:6, [], I}, 2};
%!  calls(end+1,:) = {"profcost", "emptyR", {ones(1, 3), ones(1, 3), [], zeros(0, 1), I}, 0};
%!  calls(end+1,:) = {"profcost", "notMatrix", {ones(2, 9, 2), ones(2, 18), 1:18, 0, I}, 2};
%!  calls(end+1,:) = {"profcost", "notMatrix", {ones(2, 9), ones(2, 9, 2), 1:6, 0, I}, 2};
%!  calls(end+1,:) = {"profcost", "notMatrix", {ones(2, 9), ones(2, 9), ones(1, 6, 2), 0, I}, 2};
%!endfunction

## Each bad call raises <module>:<reason>; right after it
## the same module still gives its valid result, so neither Octave nor the
## module is left in a broken state.
%!test
%! calls = bad_calls ();
%! modules = contract_calls ();
%! for k = 1:rows (calls)
%!   [name, reason, args, nout] = calls{k,:};
%!   expected = [name, ":", reason];
%!   outputs = cell (1, nout);
%!   raised = "";
%!   try
%!     if (nout == 0)
%!       feval (name, args{:});
%!     else
%!       [outputs{:}] = feval (name, args{:});
%!     end
%!   catch err
%!     raised = err.identifier;
%!     assert (! isempty (err.message));
%!   end
%!   assert (strcmp (raised, expected), "call %d: expected %s, raised '%s'", k, expected, raised);
%!   module = modules(strcmp ({modules.name}, name));
%!   assert (feval (name, module.inputs{:}), module.result);
%! end
%! printf ("%d bad-input calls, each raised its identifier; Octave kept running\n", rows (calls));

## A call with no output still assigns ans, with the first output.
%!test
%! for module = contract_calls ()
%!   clear ans;
%!   eval ([module.name " (module.inputs{:});"]);
%!   assert (ans, module.result);
%! end

## The help of each module lists every identifier it raised above.
%!test
%! calls = bad_calls ();
%! for name = build_modules ()
%!   text = get_help_text (name{1});
%!   reasons = unique (calls(strcmp (calls(:,1), name{1}), 2));
%!   listed = cellfun (@(reason) ! isempty (regexp (text, ["^\\s+" reason "\\s"], "lineanchors")), reasons);
%!   assert (all (listed), "help %s does not list: %s", name{1}, strjoin (reasons(! listed)', ", "));
%! end

## A notDouble message tells how to convert what double() converts (numeric,
## logical, char), and offers no conversion for the rest (cell, struct,
## function handle).
%!test
%! calls = bad_calls ();
%! calls = calls(strcmp (calls(:,2), "notDouble"),:);
%! modules = contract_calls ();
%! for k = 1:rows (calls)
%!   [name, ~, args] = calls{k,:};
%!   good = modules(strcmp ({modules.name}, name)).inputs;
%!   misfit = args{find (! cellfun (@isequal, args, good), 1)};
%!   convertible = isnumeric (misfit) || islogical (misfit) || ischar (misfit);
%!   message = "";
%!   try
%!     feval (name, args{:});
%!   catch err
%!     message = err.message;
%!   end
%!   suggests = ! isempty (regexp (message, 'pass double\([A-Z]\)', "once"));
%!   assert (suggests == convertible, "%s with a %s: %s", name, class (misfit), message);
%! end
