% Argument checks in Octave: every misfit raises its identifier and leaves
% Octave running, with the module still answering.

## One valid call per module, with its result and the outputs it can give.
%!function modules = valid_calls ()
%!  modules = struct ( ...
%!    "name",    {"bisample", "limitxy", "profcost"}, ...
%!    "inputs",  {{[1 2 1.5], [2 1 1.5], [1 2; 3 4]}, ...
%!                {[0 2.5 9], [-1 3 NaN], 4, 4}, ...
%!                {1:9, ones(1, 9), 10 * (1:9), 35, [0 0 0 0 1 1 1 1 1]}}, ...
%!    "result",  {[3 2 2.5], [1 2.5 4], 25}, ...
%!    "outputs", {1, 2, 3});
%!endfunction

## Every misfit: module, identifier reason, the inputs of the call, and how
## many outputs it asks for.
%!function calls = bad_calls ()
%!  calls = cell (0, 4);
%!  misfits = {"a", "char"; true, "logical"; single(1), "single"; int32(1), "int32";
%!             uint8(1), "uint8"; {1}, "cell"; struct("a", 1), "struct"; @sin, "function"};
%!  for module = valid_calls ()
%!    good = module.inputs;
%!    name = module.name;
%!    for k = 1:numel (good)
%!      is_image = k == numel (good) && ! strcmp (name, "limitxy");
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
%!    args = good;
%!    args{2} = args{2}(1:end-1);
%!    calls(end+1,:) = {name, "shortY", args, 1};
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
%! modules = valid_calls ();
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

## What is not a misfit: complex doubles, empty arrays where nothing is read,
## a longer Y than needed, W and H of several elements, P and R of any length
## where they are not read.
%!test
%! assert (bisample (complex (1, 2), 1, 5), 5);
%! assert (size (bisample (zeros (0, 2), zeros (3, 0), [])), [0 2]);
%! assert (bisample ([1 2], [1 1 7 7], [3 4]), [3 4]);
%! assert (limitxy (zeros (0, 3), [], [], []), zeros (0, 3));
%! assert (limitxy ([0 9], [0 9], [3 1], [2 2]), [1 3]);
%! assert (profcost (zeros (0, 9), [], [], [], []), 0);
%! assert (profcost (ones (2, 6), ones (2, 6), [], 2, 1), 8);
%! assert (bisample (2, 1, uint8 ([3 4])), 4);
%! assert (bisample (1.5, 1, true (1, 2)), 1);
%! assert (size (bisample (ones (2, 1, 3), ones (6, 1), 5)), [2 1 3]);
%! assert (profcost (1:9, ones (1, 9), 10 * (1:9), 35, single ([0 0 0 0 1 1 1 1 1])), 25);
%! assert (profcost (1:9, ones (1, 9), 10 * (1:9), ones (1, 1, 2) * 35, [0 0 0 0 1 1 1 1 1]), 25);

## A call with no output still assigns ans, with the first output.
%!test
%! bisample ([1 2 1.5], [2 1 1.5], [1 2; 3 4]);
%! assert (ans, [3 2 2.5]);
%! limitxy ([0 2.5 9], [-1 3 NaN], 4, 4);
%! assert (ans, [1 2.5 4]);
%! profcost (1:9, ones (1, 9), 10 * (1:9), 35, [0 0 0 0 1 1 1 1 1]);
%! assert (ans, 25);

## The help of each module lists every identifier it raised above.
%!test
%! calls = bad_calls ();
%! for name = {"bisample", "limitxy", "profcost"}
%!   text = get_help_text (name{1});
%!   reasons = unique (calls(strcmp (calls(:,1), name{1}), 2));
%!   listed = cellfun (@(reason) ! isempty (regexp (text, ["^\\s+" reason "\\s"], "lineanchors")), reasons);
%!   assert (all (listed), "help %s does not list: %s", name{1}, strjoin (reasons(! listed)', ", "));
%! end
